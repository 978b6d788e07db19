unit vis;

interface

type
  TNoRefCountObject = class(TObject, IInterface)
  protected
    function QueryInterface(constref IID: TGUID; out Obj): HResult; {$IFNDEF WINDOWS}cdecl{$ELSE}stdcall{$ENDIF};
    function _AddRef: Integer; {$IFNDEF WINDOWS}cdecl{$ELSE}stdcall{$ENDIF};
  public
    procedure Plain;
  end;

  transformorg = record offset: complex; ss, sc: real end;

  TTwoOnALine = class
  public
    FA: Integer; FB: Integer;
    procedure Keep;
  end;

implementation

function TNoRefCountObject.QueryInterface(constref IID: TGUID; out Obj): HResult; {$IFNDEF WINDOWS}cdecl{$ELSE}stdcall{$ENDIF};
begin
  Result := 0;
end;

function TNoRefCountObject._AddRef: Integer; {$IFNDEF WINDOWS}cdecl{$ELSE}stdcall{$ENDIF};
begin
  Result := -1;
end;

procedure TNoRefCountObject.Plain;
begin
end;

procedure TTwoOnALine.Keep;
begin
end;

end.
