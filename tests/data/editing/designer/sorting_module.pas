unit sorting_module;

interface

type
  TZeta = class
    FB: Integer;
    FA: Integer;
  end;

procedure Zed;
procedure Abc;

implementation

procedure Zed;
begin
end;

procedure Abc;
begin
end;

end.
