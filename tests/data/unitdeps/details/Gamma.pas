unit Gamma;

interface

{$I nothere.inc}

implementation

end.
