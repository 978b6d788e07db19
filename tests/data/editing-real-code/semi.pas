unit semi;

interface

type
  transform = record
                    offsetx, offsety, scalex, scaley: ArbFloat
              end;

  TFSMC_Bank2 = record
    PCR2,
    SR2,
    ECCR2 : longword { error correction }
  end;

  TCond = record
    A: Integer;
  {$ifdef CPU64}
    B: Int64
  {$else}
    B: Integer
  {$endif}
  end;

  TShared = record
    A: Integer;
    B: Integer end;

implementation

end.
