unit Counter;

// Class template: a counter with a read-only property and the methods that change it.
// Apply it to a class with "Apply Class Template"; the counter's name is asked first.
// DEFINEMACRO:Counter=Name of the counter

interface

type
  <!ClassName!> = class
  private
    F<!Counter!>: Integer;
  public
    procedure Increment<!Counter!>;
    procedure Reset<!Counter!>;
    property <!Counter!>: Integer read F<!Counter!>;
  end;

implementation

procedure <!ClassName!>.Increment<!Counter!>;
begin
  Inc(F<!Counter!>);
end;

procedure <!ClassName!>.Reset<!Counter!>;
begin
  F<!Counter!> := 0;
end;

end.
