unit ToStr;

interface

implementation

const
  Code =
''''#13#10 + //0
'  if A then'#13#10 + //1
'    B := ''x'';'#13#10 + //2

end.
