begin end;
// expect error: 6 1:0 Missing the reserved word 'procedure' or 'function'.
