unit Orders;

interface

uses
  Customers;

type
  TOrder = record
    Customer: TCustomer;
    Amount: Currency;
  end;

function NewOrder(const ACustomer: TCustomer): TOrder;
procedure ShowOrder(const AOrder: TOrder);

implementation

uses
  {$IFDEF DEBUG}
  Logging,
  {$ENDIF}
  DataStore, SysUtils;

function NewOrder(const ACustomer: TCustomer): TOrder;
begin
  Result.Customer := ACustomer;
  Result.Amount := 0;
end;

procedure ShowOrder(const AOrder: TOrder);
begin
  {$IFDEF DEBUG}
  LogLine('Order for ' + AOrder.Customer.Name);
  {$ENDIF}
  StoreRecord('orders', AOrder.Customer.Name);
end;

end.
