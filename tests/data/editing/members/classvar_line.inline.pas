unit classvar_line;

interface

type
  TShared = class
  private
    class var FShared: Integer;
  public
    procedure Run;
  end;

  TInline = class
  private FName: string;
  FAge: Integer;
  public
    procedure Run;
  end;

implementation

procedure TShared.Run;
begin
end;

procedure TInline.Run;
begin
end;

end.
