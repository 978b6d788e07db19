unit Base;

// Shapes and their names.

interface

uses
  Classes;

type
  TNotify = procedure(Sender: TObject) of object;

  { A shape with a name. }
  TShape = class(TObject)
  private
    FName: string;
  public
    // The shape's area,
    // zero for now.
    function Area: Double; virtual;
    procedure Draw(Canvas: TObject);
    property Name: string read FName write FName;
  end;

  TPair = record
    case Boolean of
      True: (Whole: Int64);
      False: (Lo, Hi: Integer);
  end;

  TOuter = class
  public
    type
      TInner = class
      public
        procedure Run;
      end;
    procedure Go;
  end;

function MakeShape(const Name: string): TShape;

implementation

{------------------------------------------------------------------------------}
{******************************************************************************}
{------------------------------------------------------------------------------}

function TShape.Area: Double;
begin
  // no area
  Result := 0;
end;

procedure TShape.Draw(Canvas: TObject);
begin
  if Canvas <> nil then
    Canvas.Free;
end;

procedure TOuter.TInner.Run;
begin
end;

procedure TOuter.Go;
begin
end;

{
****************************** separator ******************************
}

function MakeShape(const Name: string): TShape;
begin
  Result := TShape.Create;
  Result.Name := Name;
end;

end.
