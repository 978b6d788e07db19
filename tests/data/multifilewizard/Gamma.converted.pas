unit Gamma;

interface

function Title: string;

implementation

// START resource string wizard section
resourcestring
  SGammaDebugTitle = 'Gamma debug title';
  SGammaTitle = 'Gamma title';
// END resource string wizard section

function Title: string;
begin
  {$ifdef DEBUG}
  Result := SGammaDebugTitle;
  {$else}
  Result := SGammaTitle;
  {$endif}
end;

end.
