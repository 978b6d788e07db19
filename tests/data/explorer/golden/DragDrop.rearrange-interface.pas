unit DragDrop;

interface

uses
  Classes;

type
  IShape = interface(IInterface)
    procedure Draw;
    function Area: Integer;
  end;

  TBase = class(TObject)
  public
    procedure Paint; virtual;
  end;

  TCircle = class(TBase)
  private
    FRadius: Integer;
    FColor: Integer;
  public
    type
      TCenter = class
      public
        procedure Move;
      end;
      TRim = class
      end;
  public
    function Size: Integer;
    procedure Grow;
    procedure Shrink;
  end;

  TSquare = class(TComponent)
  private
    FSide: Integer;
  public
    procedure Fill;
  end;

  TBox = class(TInterfacedObject, IShape)
  end;

implementation

procedure TBase.Paint;
begin
end;

procedure TCircle.TCenter.Move;
begin
end;

procedure TCircle.Grow;
begin
  FRadius := FRadius + 1;
end;

procedure TCircle.Shrink;
begin
  FRadius := FRadius - 1;
end;

function TCircle.Size: Integer;
begin
  Result := FRadius;
end;

procedure TSquare.Fill;
begin
end;

end.
