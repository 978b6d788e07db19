unit Hierarchy;

interface

uses
  Classes, SysUtils;

type
  IClickable = interface(IInterface)
    procedure Click;
  end;

  IFocusable = interface
    procedure Focus;
  end;

  {$REGION 'Widgets'}
  TBaseWidget = class(tcomponent)
  public
    procedure Paint; virtual;
  end;

  TLabelWidget = class(TBaseWidget)
  end;

  TButtonWidget = class(TBaseWidget, IClickable, IFocusable)
  {$REGION 'Clicking'}
  public
    procedure Click;
    procedure Focus;
  {$ENDREGION}
  end;
  {$ENDREGION}

  TEarly = class(TLate)
  end;

  TLate = class(TObject)
  end;

  TZebra = class(TUnknownBase)
  end;

  TAardvark = class(Vendor.TUnknownBase)
  end;

  TOuter = class(TObject)
  public type
    TZeta = class(TBaseWidget)
    end;
    TAlpha = class
    end;
  public
    procedure Run;
  end;

  TPoint3 = record
    X, Y, Z: Integer;
  end;

implementation

procedure TBaseWidget.Paint;
begin
end;

procedure TButtonWidget.Click;
begin
end;

procedure TButtonWidget.Focus;
begin
end;

procedure TOuter.Run;
begin
end;

procedure TGhost.Haunt;
begin
end;

end.
