// The Def forms answer the default for a text that does not convert.
function F: String;
begin
  Result := IntToStr(StrToIntDef('x', 7)) + '|' + IntToStr(StrToIntDef('8', 7)) + '|' + FloatToStr(StrToFloatDef('', 2.5)) + '|' + Int64ToStr(StrToInt64Def('1e', 5)) + '|' + CurrToStr(StrToCurrDef('abc', 1.25)) + '|' + DateToStr(StrToDateDef('13/13/2020', EncodeDate(2000, 1, 2))) + '|' + TimeToStr(StrToTimeDef('25:99', EncodeTime(1, 2, 3, 0))) + '|' + DateTimeToStr(StrToDateTimeDef('x', EncodeDate(2000, 1, 2)));
end;
// expect: 7|8|2.5|5|1.25|1/2/2000|1:02:03 AM|1/2/2000
