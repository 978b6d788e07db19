unit condintf;
// the whole interface part and the implementation stand in one conditional block, opened
// behind "interface"
{$mode delphi}
interface

{$ifndef NEVERDEFINED}
uses
  SysUtils;

type
  TCheck = class
  public
    procedure Fail;
  end;

implementation

procedure TCheck.Fail;
begin
  raise Exception.Create('Check failed');
end;
{$endif}

end.
