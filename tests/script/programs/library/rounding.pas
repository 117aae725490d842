// Round and RoundTo take halves to even; SimpleRoundTo takes them away from zero.
function F: String;
begin
  Result := Int64ToStr(Round(2.5)) + Int64ToStr(Round(3.5)) + Int64ToStr(Round(-2.5)) + '|' + FloatToStr(RoundTo(2.5, 0)) + ' ' + FloatToStr(RoundTo(1234.5678, -2)) + ' ' + FloatToStr(RoundTo(1250, 2)) + '|' + FloatToStr(SimpleRoundTo(2.5, 0)) + ' ' + FloatToStr(SimpleRoundTo(-2.5, 0)) + ' ' + FloatToStr(SimpleRoundTo(1250, 2)) + ' ' + FloatToStr(SimpleRoundTo(1.2345, -2));
end;
// expect: 24-2|2 1234.57 1200|3 -3 1300 1.23
