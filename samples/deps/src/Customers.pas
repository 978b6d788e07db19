unit Customers;

interface

uses
  Storage;

type
  TCustomer = record
    Name: string;
  end;

function FindCustomer(const AName: string): TCustomer;

implementation

uses
  Orders; // the cycle: Orders uses Customers in its interface

function FindCustomer(const AName: string): TCustomer;
begin
  Result.Name := AName;
end;

end.
