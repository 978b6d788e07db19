unit MainForm;

interface

uses
  WinTypes, Orders;

procedure RunMainForm;

implementation

uses
  Customers, Logging;

{$R *.dfm}

procedure RunMainForm;
begin
  LogLine('Main form started');
  ShowOrder(NewOrder(FindCustomer('ACME')));
end;

end.
