unit Reformat;

interface

type
  TShapes = class
  private
    FCaption: string;
  public
    // Paints the shape.
    procedure   Paint(ACanvas:TObject;   AColor: Integer);
    function Area: Double;
      { The name shown. }
      property Caption: string read FCaption;
  end;

implementation

end.
