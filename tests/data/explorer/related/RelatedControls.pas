unit RelatedControls;

interface

type
  IClickable = interface
    procedure Click;
  end;

  IPaintable = interface(IInterface)
    procedure Paint;
  end;

  TControl = class(TObject)
  public
    procedure Invalidate;
  end;

  TButton = class(TControl, IClickable)
  public
    procedure Click;
  end;

  TClickPoint = record
    X, Y: Integer;
  end;

implementation

procedure TControl.Invalidate;
begin
end;

procedure TButton.Click;
begin
end;

end.
