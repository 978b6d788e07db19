unit Ancestors;

interface

type
  TComponent = class(TPersistent)
  end;

implementation

end.
