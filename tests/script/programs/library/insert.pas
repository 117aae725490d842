function F: String;
var s, t, u, v: String;
begin
  s := 'abc';
  Insert('X', s, 2);
  t := 'abc';
  Insert('X', t, -5);
  u := 'abc';
  Insert('X', u, 4);
  v := 'abc';
  Insert('X', v, 2147483647);
  Result := s + '|' + t + '|' + u + '|' + v;
end;
// expect: aXbc|Xabc|abcX|abcX
