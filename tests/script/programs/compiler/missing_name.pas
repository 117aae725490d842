procedure ;
// expect error: 7 1:10 Missing the program name.
