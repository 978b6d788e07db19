unit kinds;

interface

type
  IShape = interface
  end;

  TOldShape = object
  end;

  TShapeRec = record
  end;

  TBase = class
  public
    function Area: Double; virtual;
  end;

  TDerived = class(TBase)
  end;

implementation

function TBase.Area: Double;
begin
  Result := 0;
end;

end.
