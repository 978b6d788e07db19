unit Nested;

interface

implementation

procedure Outer;

  procedure InnerA;
  begin
  end;

  procedure InnerB;

    procedure Deepest;
    begin
    end;

  begin
    Deepest;
  end;

begin
  InnerA;
  InnerB;
end;

end.
