unit changes;

interface

type
  TStock = class
  private
    FKeep: string;
  protected
    procedure Changed; virtual;
  public
    { the first one }
    FAlpha: Integer;
    { the count }
    FCount: Integer; // items
    procedure Recount;
  end;

  TShelf = class
  private
    FTag: Integer;
  end;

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
