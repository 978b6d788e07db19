unit Reformat;

interface

type
  TShapes = class
  public
      function Area: Double;
  private
      FCaption: string;
  public
      { The name shown. }
      property Caption: string read FCaption;
    // Paints the shape.
      procedure Paint(ACanvas:TObject; AColor: Integer);
  end;

implementation

end.
