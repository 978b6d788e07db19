unit Wrap;

interface

implementation

resourcestring
  STheQuickBrownFoxJumpsOverTheLazy = 'The quick brown fox ' +
    'jumps over the lazy dog';
  SOld = 'old';

procedure Tell;
begin
  ShowMessage(STheQuickBrownFoxJumpsOverTheLazy);
end;

end.
