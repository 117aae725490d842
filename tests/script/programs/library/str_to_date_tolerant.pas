// StrToDate also takes what the variant conversion reads (here a time after the date); the Def
// form parses plainly and answers its default.
function F: String;
begin
  Result := FormatDateTime('yyyy-mm-dd hh:nn', StrToDate('3/4/2020 10:30')) + '|' + DateToStr(StrToDateDef('3/4/2020 10:30', EncodeDate(1999, 1, 1))) + '|' + DateTimeToStr(StrToDateTime('3/4/2020 10:30'));
end;
// expect: 2020-03-04 10:30|1/1/1999|3/4/2020 10:30:00 AM
