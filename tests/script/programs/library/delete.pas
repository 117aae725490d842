function F: String;
var s, t, u, v: String;
begin
  s := 'abcdef';
  Delete(s, 2, 2);
  t := 'abc';
  Delete(t, 0, 1);
  u := 'abc';
  Delete(u, 2, 100);
  v := 'abc';
  Delete(v, 2147483647, 2147483647);
  Result := s + '|' + t + '|' + u + '|' + v;
end;
// expect: adef|abc|a|abc
