#include "core/mass_properties.h"
#include <gtest/gtest.h>
#include <vector>
#include <cstdio>
using namespace solidprops;
TEST(Smoke, Tetra) {
  // O=1,E1=2,E2=3,E3=4 ; rows (1,3,2),(1,2,4),(1,4,3),(2,3,4)
  double Pv[4][3] = {{0,0,0},{1,0,0},{0,1,0},{0,0,1}};
  int Tr[4][3] = {{1,3,2},{1,2,4},{1,4,3},{2,3,4}};
  int N = 4, V = 4;
  std::vector<double> P[3], T(12), D(12, 0.0), props(10), grads(120), dd(40);
  for (int k = 0; k < 3; ++k) P[k].resize(12);
  for (int i = 0; i < N; ++i) for (int k = 0; k < 3; ++k) { T[i + k*N] = Tr[i][k]; for (int c = 0; c < 3; ++c) P[k][i + c*N] = Pv[Tr[i][k]-1][c]; }
  for (int c = 0; c < 3; ++c) D[3 + c*V] = 1;
  ColumnMatrix m1{N,3,P[0].data()}, m2{N,3,P[1].data()}, m3{N,3,P[2].data()}, mt{N,3,T.data()}, md{V,3,D.data()};
  computeMassProperties(m1,m2,m3,mt,md,{10,1,props.data()},{10,3*V,grads.data()},{10,V,dd.data()});
  for (double x : props) {printf("%.17g ", x);} printf("\n");
  for (int r = 0; r < 10; ++r) {printf("%g ", 1/grads[r]);} printf("\n");
  for (int r = 0; r < 10; ++r) {printf("%g ", 1/dd[30+r]);} printf("\n");
}
