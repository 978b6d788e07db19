program Main;

uses
  Alpha, Beta, Missing;

begin
end.
