unit Inc;

interface

type
  TWorker = class
  public
    procedure Start;
    procedure Stop;
  end;

implementation

{$I Inc.Bodies.inc}

end.
