import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
total = 0
for i in range(1, n + 1):
    s = str(i)
    total = total + len(s)
print(total)
