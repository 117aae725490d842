// Abs answers a float for any number, text that reads as a number included.
function F: String;
begin
  Result := FloatToStr(Abs(-3)) + '|' + FloatToStr(Abs('-2.5')) + '|' + FloatToStr(Abs(1.5));
end;
// expect: 3|2.5|1.5
