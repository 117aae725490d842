function Sorting: String;
var
  A, B: TStringList;
begin
  A := TStringList.Create;
  B := TStringList.Create;
  A.CommaText := 'b,C,a';
  A.Sort;
  B.AddStrings(A);
  if A.Equals(B) and (B.IndexOf('C') = 2) and (A.IndexOfName('x') = -1) then
    Result := B.CommaText
  else
    Result := 'different';
  B.Exchange(0, 2);
  B.Delete(1);
  Result := Result + ' ' + B.CommaText;
  A.Free;
  B.Free;
end;
// expect: a,b,C C,a
