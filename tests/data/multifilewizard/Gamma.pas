unit Gamma;

interface

function Title: string;

implementation

function Title: string;
begin
  {$ifdef DEBUG}
  Result := 'Gamma debug title';
  {$else}
  Result := 'Gamma title';
  {$endif}
end;

end.
