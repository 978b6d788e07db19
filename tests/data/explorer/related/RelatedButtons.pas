unit RelatedButtons;

interface

uses
  RelatedControls;

type
  TMyButton = class(TButton, IClickable, IPaintable, IMissing)
  public
    procedure Paint;
  end;

  TOtherButton = class(TButton)
  end;

  TFancyButton = class(TMyButton)
  end;

  TLonely = class
  end;

  TStray = class(TNowhere)
  end;

  TPlainObject = class(TObject)
  end;

  TPainter = class(TInterfacedObject, IPaintable)
  end;

  TMany = class(TObject)
  end;

  TMany01 = class(TMany)
  end;

  TMany02 = class(TMany)
  end;

  TMany03 = class(TMany)
  end;

  TMany04 = class(TMany)
  end;

  TMany05 = class(TMany)
  end;

  TMany06 = class(TMany)
  end;

  TMany07 = class(TMany)
  end;

  TMany08 = class(TMany)
  end;

  TMany09 = class(TMany)
  end;

  TMany10 = class(TMany)
  end;

  TMany11 = class(TMany)
  end;

  TMany12 = class(TMany)
  end;

  TMany13 = class(TMany)
  end;

  TMany14 = class(TMany)
  end;

  TMany15 = class(TMany)
  end;

  TMany16 = class(TMany)
  end;

  TMany17 = class(TMany)
  end;

  TMany18 = class(TMany)
  end;

  TMany19 = class(TMany)
  end;

  TMany20 = class(TMany)
  end;

implementation

procedure TMyButton.Paint;
begin
end;

end.
