program Project1;

uses
  Forms,
  Unit2;

begin
end.
