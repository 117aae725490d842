function F: String;
begin
  Result := CurrToStr(1.5) + '|' + FloatToStr(StrToFloat('1E20')) + '|' + FloatToStr(0.1 + 0.2) + '|' + IntToStr(-5) + '|' + Int64ToStr(StrToInt64('9000000000')) + '|' + DateToStr(EncodeDate(2020, 3, 4)) + '|' + TimeToStr(EncodeTime(13, 5, 6, 0)) + '|' + DateTimeToStr(EncodeDate(2020, 3, 4)) + '|' + DateTimeToStr(EncodeDate(2020, 3, 4) + EncodeTime(13, 5, 6, 0));
end;
// expect: 1.5|1E20|0.3|-5|9000000000|3/4/2020|1:05:06 PM|3/4/2020|3/4/2020 1:05:06 PM
