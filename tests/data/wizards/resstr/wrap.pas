unit Wrap;

interface

implementation

resourcestring
  SOld = 'old';

procedure Tell;
begin
  ShowMessage(⎀'The quick brown fox jumps over the lazy dog');
end;

end.
