program Project1;

uses
  Forms,
  Unit2,
  Unit3,
  Unit4;

begin
end.
