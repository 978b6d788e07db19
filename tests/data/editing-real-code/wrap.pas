unit wrap;

interface

type
  IQuery = interface
    function Run(
      const AQuery : string;
      const ACount : Integer
    ) : Integer;overload;
    function Run(const AQuery : string) : Integer; overload;
  end;

  TCallbacks = class
  protected
    class procedure SetCallbacks(const AWidget: Pointer; const AInfo: Pointer); virtual;
  public
    procedure Show;
  end;

implementation

class procedure TCallbacks.SetCallbacks(const AWidget: Pointer;
  const AInfo: Pointer);
begin
end;

procedure TCallbacks.Show;
begin
  SetCallbacks(nil, nil);
end;

end.
