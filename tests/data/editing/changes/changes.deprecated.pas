unit changes;

interface

type
  TStock = class
  private
    { the first one }
    FAlpha: Integer;
    FKeep: string;
    { the count }
    FCount: Integer; // items
    procedure Recount;
  protected
    procedure Changed; virtual;
  end;

  TShelf = class
  private
    FTag: Integer;
  end deprecated;

  IStock = interface
    procedure Refill;
  end;

implementation

procedure TStock.Recount;
begin
end;

procedure TStock.Changed;
begin
end;

end.
