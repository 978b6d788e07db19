unit heads;

interface

implementation

type
  TStore = record
    Size: Integer;
  end;

EXTERN function Alloc(Size: Integer): Pointer;

EXTERN procedure Release(P: Pointer);

end.
