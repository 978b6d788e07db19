unit Fields;

interface

type
  TPoint = class
⟦    X: Integer;
    Longer: Integer;
    Y: string;
⟧  end;

implementation

end.
