unit NoForm;

interface

type
  TThing = class
  published
    procedure Run(Sender: TObject);
  end;

implementation

procedure TThing.Run(Sender: TObject);
begin
end;

end.
