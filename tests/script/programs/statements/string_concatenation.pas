function F: String;
var s: String;
begin
  s := 'it''s';
  Result := s + ' ' + 'done';
end;
// expect: it's done
