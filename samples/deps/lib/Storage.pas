unit Storage;

interface

procedure StoreRecord(const ATable, AValue: string);

implementation

uses
  SysUtils;

procedure StoreRecord(const ATable, AValue: string);
begin
end;

end.
