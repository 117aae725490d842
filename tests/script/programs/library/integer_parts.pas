function F: String;
begin
  Result := IntToStr(Ceil(1.2)) + ' ' + IntToStr(Ceil(-1.2)) + ' ' + IntToStr(Floor(-1.2)) + ' ' + IntToStr(Floor(1.8)) + '|' + FloatToStr(Int(-2.75)) + ' ' + FloatToStr(Frac(-2.75)) + '|' + Int64ToStr(Trunc(-2.7)) + ' ' + Int64ToStr(Trunc(9000000000.5)) + '|' + IntToStr(Max(3, -4)) + ' ' + IntToStr(Min(3, -4));
end;
// expect: 2 -1 -2 1|-2 -0.75|-2 9000000000|3 -4
