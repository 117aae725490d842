import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 10000000
x = 0
for i in range(1, n + 1):
    x = x + i
print(x)
