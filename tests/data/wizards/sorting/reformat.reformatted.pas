unit Reformat;

interface

type
  TShapes = class
  public
      function Area: Double;
      { The name shown. }
      property Caption: string read FCaption;
  private
      FCaption: string;
  public
    // Paints the shape.
      procedure Paint(ACanvas:TObject; AColor: Integer);
  end;

implementation

end.
