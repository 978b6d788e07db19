unit TypesTarget;

interface

uses
  Classes;

type
  TFoo = class
  private
    // Walks.
    procedure Helper;
  public
    procedure Run;
  end;

implementation

// Walks.
procedure TFoo.Helper;
begin
  Run;
end;

procedure TFoo.Run;
begin
end;

end.
