unit detect;

interface

type
  TWork = class
  protected
    procedure Existing;
  public
    procedure Go;
  end;

  THelp = record helper for Integer
    function Twice: Integer;
  end;

implementation

procedure TWork.Go;
begin
  Compute(1, 'a');
end;

procedure TWork.Existing;
begin
end;

function THelp.Twice: Integer;
begin
  Result := Self * 2;
end;

end.
