// A Try form writes its variable only when the text converted.
function F: String;
var i, j: Integer;
    k: Int64;
    x: Extended;
    c: Currency;
    d: Date;
    t: DateTime;
    b: Boolean;
begin
  i := 5;
  j := 5;
  k := 6;
  x := 1.5;
  c := 2.5;
  d := EncodeDate(2001, 2, 3);
  t := EncodeTime(4, 5, 6, 0);
  b := TryStrToInt('abc', i);
  b := TryStrToInt('12', j);
  b := TryStrToInt64('x', k);
  b := TryStrToFloat('x', x);
  b := TryStrToCurr('x', c);
  b := TryStrToDate('x', d);
  b := TryStrToTime('x', t);
  Result := IntToStr(i) + '|' + IntToStr(j) + '|' + Int64ToStr(k) + '|' + FloatToStr(x) + '|' + CurrToStr(c) + '|' + DateToStr(d) + '|' + TimeToStr(t);
end;
// expect: 5|12|6|1.5|2.5|2/3/2001|4:05:06 AM
