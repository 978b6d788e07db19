unit deletes;

interface

type
  TBase = class
  private
    FName: string;
    procedure Unused;
  public
    property Name: string read FName write FName;
  end;

  TChild = class(TBase)
  public
    procedure Run;
  end;

implementation

{ nothing to do }
procedure TBase.Unused;
begin
end;

procedure TChild.Run;
begin
  Count := 1;
end;

end.
