function F: String;
begin
  Result := FloatToStr(StrToFloat('1.5')) + '|' + IntToStr(StrToInt(' 42')) + '|' + IntToStr(StrToInt('$FF')) + '|' + Int64ToStr(StrToInt64('9000000000')) + '|' + CurrToStr(StrToCurr('12.3456')) + '|' + TimeToStr(StrToTime('13:05'));
end;
// expect: 1.5|42|255|9000000000|12.3456|1:05:00 PM
